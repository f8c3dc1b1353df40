#include "NotifierReceiver.h"

// The receiver's meta-object is generated beside this file.
