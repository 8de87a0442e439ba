// The drop-file readers' reports as the sysop sees them: a message on the local console, a pause,
// and for a missing drop file the error handler.
#pragma once

namespace qz {

// Makes them the readers' reporter; start-up does so before it reads the drop file.
void installDropFileReports();

}  // namespace qz
