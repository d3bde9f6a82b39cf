#include "catalogue/SheetJob.h"

#include "catalogue/SheetPainter.h"

SheetJob::SheetJob(SheetOptions options, SheetTexts texts, QVector<SheetStone> stones, QString path, bool online,
                   QObject* parent)
    : QThread(parent), m_options(std::move(options)), m_texts(std::move(texts)), m_stones(std::move(stones)),
      m_path(std::move(path)), m_online(online)
{
}

SheetJob::~SheetJob()
{
    // Freed with its window: the thread gives up at once and is joined.
    cancel();
    wait();
}

void SheetJob::run()
{
    if (m_options.suppliers && m_online) {
        SheetWriter::fetchSuppliers(m_stones, &m_cancel,
                                    [this](int done, int total) { Q_EMIT progress(Step::Suppliers, done, total); });
    }
    if (m_online && SheetWriter::missingPictures(m_stones) > 0) {
        SheetWriter::fetchPictures(m_stones, &m_cancel,
                                   [this](int done, int total) { Q_EMIT progress(Step::Pictures, done, total); });
    }
    if (m_cancel) {
        m_result.cancelled = true;
        return;
    }
    if (m_path.isEmpty())
        return;
    const SheetPainter painter(m_options, m_texts, m_stones);
    m_result = SheetWriter::writePdf(m_path, painter, &m_cancel,
                                     [this](int done, int total) { Q_EMIT progress(Step::Pages, done, total); });
}
