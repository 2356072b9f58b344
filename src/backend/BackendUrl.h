#pragma once

#include <QStringView>
#include <QUrl>

namespace kivora {

// `base` with `path` appended as path components, exactly one slash between them whatever
// slashes either side brings: ("https://api.example", "health") and ("https://api.example/",
// "/health") both give "https://api.example/health". The query and fragment of `base` are dropped.
QUrl backendEndpoint(const QUrl &base, QStringView path);

} // namespace kivora
