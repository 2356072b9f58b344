#include "platform/SecretStore.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

QCoro::Task<SecretStore::Result> SecretStore::save(QString service, QString account,
                                                   QByteArray secret)
{
    Result result = co_await update(service, account, secret);
    if (result.status == Status::ItemNotFound)
        result = co_await add(std::move(service), std::move(account), std::move(secret));
    co_return result;
}

QString SecretStore::toString(Status status)
{
    QString name;
    switch (status) {
    case SecretStore::Status::Success:
        name = u"success"_s;
        break;
    case SecretStore::Status::ItemNotFound:
        name = u"itemNotFound"_s;
        break;
    case SecretStore::Status::Duplicate:
        name = u"duplicate"_s;
        break;
    case SecretStore::Status::Unavailable:
        name = u"unavailable"_s;
        break;
    case SecretStore::Status::Other:
        name = u"other"_s;
        break;
    }
    return name + u" ("_s + QString::number(qint32(status)) + u')';
}

} // namespace kivora::platform
