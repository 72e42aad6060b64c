#include "design/select/product.h"
