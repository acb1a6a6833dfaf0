#include "engine/Box.h"

// Box is defined in its header.
