#pragma once

#include <QString>

#include <exception>

namespace kivora {

// The one sentence shown on a failed item, and by the download-folder watcher, for any failure
// of the rename road. A text the error carries for people is shown unchanged; failures that do
// not speak for themselves get a fixed sentence, ending in the generic "Could not identify this
// file" one. Pure; safe on any thread.
QString userFacingErrorMessage(const std::exception_ptr &error);

// The error's own description, for log lines: TMDB's explanation for a TMDB error, else what().
QString describedError(const std::exception &error);

} // namespace kivora
