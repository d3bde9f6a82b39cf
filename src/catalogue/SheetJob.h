#pragma once

#include "catalogue/SheetOptions.h"
#include "catalogue/SheetStone.h"
#include "catalogue/SheetWriter.h"

#include <QThread>
#include <QVector>

#include <atomic>

// Makes one selection sheet on its own thread: the stones' suppliers (when
// asked for and online), the pictures the cache lacks (online), then the PDF
// file. The window that starts it stays responsive and shows progress();
// With no path it only gathers, for the printer and the preview.
// cancel() makes it stop at the next stone, picture or page and leave no
// file. The owner waits for it (wait()) before freeing it; finished() then
// carries the result, on the owner's thread.
class SheetJob final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetJob)

public:
    enum class Step
    {
        Suppliers,
        Pictures,
        Pages,
    };
    Q_ENUM(Step)

    SheetJob(SheetOptions options, SheetTexts texts, QVector<SheetStone> stones, QString path, bool online,
             QObject* parent = nullptr);
    ~SheetJob() override;

    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel.load(); }
    // Valid once the thread has finished.
    const SheetWriter::Result& result() const { return m_result; }
    QString path() const { return m_path; }
    // The stones with what the job gathered (suppliers); read once the thread has finished.
    const QVector<SheetStone>& stones() const { return m_stones; }

Q_SIGNALS:
    // From the job's thread: done of total of the step.
    void progress(SheetJob::Step step, int done, int total);

protected:
    void run() override;

private:
    SheetOptions m_options;
    SheetTexts m_texts;
    QVector<SheetStone> m_stones;
    QString m_path;
    bool m_online;
    std::atomic_bool m_cancel{false};
    SheetWriter::Result m_result;
};
