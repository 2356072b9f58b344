#pragma once

#include <csignal>
#include <sys/resource.h>

namespace kivora::test {

// Makes this process's writes stop at `bytes` of file size, as a full disk would: past
// RLIMIT_FSIZE a write is cut short or fails with EFBIG (SIGXFSZ is ignored meanwhile so it does
// not kill the test). Permissions would not do, as they do not stop root. Process-wide: every
// thread is limited until lift() or the destructor.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
        : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_original);
        rlimit lowered = m_original;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    void lift()
    {
        if (m_lifted)
            return;
        m_lifted = true;
        setrlimit(RLIMIT_FSIZE, &m_original);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_original {};
    void (*m_oldHandler)(int);
    bool m_lifted = false;
};

} // namespace kivora::test
