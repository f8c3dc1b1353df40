// The recorder's meta-object is generated beside this file.
#include "HostUrlRecorder.h"
