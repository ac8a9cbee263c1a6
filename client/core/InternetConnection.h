// The library's internet connection test, as the client calls it (an export of the library).
#pragma once

#include "client/api/Norvask.h"
