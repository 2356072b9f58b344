#pragma once

#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/FilePair.h"
#include "renamer/engine/RenamerBatchStream.h"

#include <QList>

namespace kivora {

// Where the coordinator sends a batch of files to be identified: the engine in the program, a
// scripted stream in tests.
class RenamerBatchSource
{
public:
    virtual ~RenamerBatchSource() = default;

    virtual RenamerBatchStream processFiles(const QList<FilePair> &files) = 0;
};

// The engine seen as a batch source. The engine must outlive it.
class EngineBatchSource final : public RenamerBatchSource
{
public:
    explicit EngineBatchSource(AppRenamerEngine &engine)
        : m_engine(engine)
    { }

    RenamerBatchStream processFiles(const QList<FilePair> &files) override
    {
        return m_engine.processFiles(files);
    }

private:
    AppRenamerEngine &m_engine;
};

} // namespace kivora
