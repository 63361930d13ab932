// Systems without a hint that helps here: nothing to do.
#include "stream/UMemoryAdvice.h"

void AdviseFillingSoon(void*, std::size_t) {}
