#pragma once

#include <QString>

namespace kivora {

// Trims and lower-cases a language code; an empty code is "und", and a known three-letter code
// ("jpn", "eng", ...) becomes its two-letter form ("ja", "en"). Any other code is kept as given.
QString normalizedLanguageCode(const QString &code);

} // namespace kivora
