#pragma once

#include <QUrl>
#include <QtGlobal>

namespace kivora::test {

// A port on 127.0.0.1 that refuses every connection, for tests of transport failures. It is held
// (bound, never listening) for the object's lifetime, so no other process can start listening on
// it meanwhile, as could happen with a port merely found free and let go.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" with `path` appended.
    [[nodiscard]] QUrl url(const QString &path = {}) const;

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace kivora::test
