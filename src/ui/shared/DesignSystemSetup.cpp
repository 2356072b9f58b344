#include "ui/shared/DesignSystemSetup.h"

#include "ui/shared/SymbolImageProvider.h"
#include "ui/shared/TMDBImageProvider.h"
#include "ui/shared/Theme.h"

#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

// Generated with the module: registers its C++ types. Calling it also keeps the linker from
// dropping them from the static library.
void qml_register_types_Kivora_Ui();

namespace kivora::ui {

void installDesignSystem(QQmlEngine &engine, Theme &theme, TMDB::TMDBImageCache *images)
{
    qml_register_types_Kivora_Ui();
    engine.addImportPath(u"qrc:/qt/qml"_s);
    theme.lendTo(engine);
    // The engine takes ownership of the providers.
    engine.addImageProvider(u"symbol"_s, new SymbolImageProvider);
    engine.addImageProvider(u"tmdb"_s, new TMDBImageProvider(images));
}

} // namespace kivora::ui
