#include "painter/field/field.h"
