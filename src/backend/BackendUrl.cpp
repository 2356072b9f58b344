#include "backend/BackendUrl.h"

#include <QString>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QUrl backendEndpoint(const QUrl &base, QStringView path)
{
    QString joined = base.path();
    while (joined.endsWith(u'/'))
        joined.chop(1);
    while (path.startsWith(u'/'))
        path = path.mid(1);
    joined += u'/' + path.toString();

    QUrl url = base;
    url.setQuery(QString());
    url.setFragment(QString());
    url.setPath(joined);
    return url;
}

} // namespace kivora
