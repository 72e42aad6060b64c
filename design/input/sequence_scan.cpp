#include "design/input/sequence_scan.h"
