/*
 * Holds the build's name, with a fallback when none is defined.
 */
#include "replay/run_record.h"

#ifndef HOPLARK_BUILD_ID
#define HOPLARK_BUILD_ID "hoplark-dev"
#endif

namespace replay {

const std::string& BuildIdentity() {
    static const std::string id = HOPLARK_BUILD_ID;
    return id;
}

}  // namespace replay
