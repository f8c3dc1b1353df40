#include "TestProxyWidget.h"

// The widget's meta-object is generated beside this file.
