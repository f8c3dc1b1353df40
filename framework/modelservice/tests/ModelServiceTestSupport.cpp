#include "ModelServiceTestSupport.h"
