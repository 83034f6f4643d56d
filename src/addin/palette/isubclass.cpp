#include "addin/palette/isubclass.h"
