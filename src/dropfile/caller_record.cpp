#include "dropfile/caller_record.h"

namespace qz {

CallerRecord Caller;

}  // namespace qz
