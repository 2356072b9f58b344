#include "platform/SecretStore.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

QCoro::Task<SecretStore::Result> SecretStore::save(QString service, QString account,
                                                   QByteArray secret)
{
    Result result = co_await update(service, account, secret);
    if (result.status == Status::itemNotFound)
        result = co_await add(std::move(service), std::move(account), std::move(secret));
    co_return result;
}

QString SecretStore::toString(Status status)
{
    QString name;
    switch (status) {
    case SecretStore::Status::success:
        name = u"success"_s;
        break;
    case SecretStore::Status::itemNotFound:
        name = u"itemNotFound"_s;
        break;
    case SecretStore::Status::duplicate:
        name = u"duplicate"_s;
        break;
    case SecretStore::Status::unavailable:
        name = u"unavailable"_s;
        break;
    case SecretStore::Status::other:
        name = u"other"_s;
        break;
    }
    return name + u" ("_s + QString::number(qint32(status)) + u')';
}

} // namespace kivora::platform
