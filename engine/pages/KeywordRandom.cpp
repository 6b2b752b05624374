/*
 * Seeds the Mersenne Twister from one std::random_device draw.
 */
#include "engine/pages/KeywordRandom.h"

namespace tidemark {

KeywordRandom::KeywordRandom() : engine_(std::random_device{}()) {}

} // namespace tidemark
