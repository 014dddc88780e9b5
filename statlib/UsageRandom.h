// The library's pseudo-random generator: the C runtime's linear congruential
// one (state = state * 214013 + 2531011, value = (state >> 16) & 0x7FFF). The
// runtime keeps its state per thread, which is what the library wants: the
// seeding at load serves the loading thread, other threads draw from their own.
#pragma once

void SeedUsageRandom(unsigned int seed);
int DrawUsageRandom();  // 0 to 32767
