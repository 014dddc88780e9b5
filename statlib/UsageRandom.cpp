/*
 * Passes seeding and drawing straight through to the C runtime's srand and rand.
 */
#include "statlib/UsageRandom.h"

#include <cstdlib>

void SeedUsageRandom(unsigned int seed) { std::srand(seed); }

int DrawUsageRandom() { return std::rand(); }
