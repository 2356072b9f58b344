#include "core/FeedbackPayload.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

FeedbackPayload::File screenshot(int number, qsizetype bytes)
{
    return {u"attachments"_s, u"screenshot-%1.jpg"_s.arg(number), u"image/jpeg"_s,
            QByteArray(bytes, 'x')};
}

} // namespace

class TestFeedbackPayload : public QObject
{
    Q_OBJECT

private slots:
    void reviewText_data()
    {
        QTest::addColumn<FeedbackPayload>("payload");
        QTest::addColumn<QString>("expected");
        const QList<FeedbackPayload::Field> fields {
            {u"kind"_s, u"bug"_s},
            {u"message"_s, u"It froze.\n\nHow often? Once"_s},
            {u"email"_s, QString()}};

        QTest::newRow("empty payload") << FeedbackPayload {} << QString();
        QTest::newRow("fields only, in order, values as they are")
            << FeedbackPayload {fields, {}}
            << u"kind: bug\nmessage: It froze.\n\nHow often? Once\nemail: "_s;
        QTest::newRow("files follow the fields")
            << FeedbackPayload {{fields.first()}, {screenshot(1, 1536), screenshot(2, 100)}}
            << u"kind: bug\nattachment: screenshot-1.jpg (1.5 KB)\n"
               u"attachment: screenshot-2.jpg (0.1 KB)"_s;
        QTest::newRow("files only") << FeedbackPayload {{}, {screenshot(1, 2048)}}
                                    << u"attachment: screenshot-1.jpg (2.0 KB)"_s;
        QTest::newRow("empty file") << FeedbackPayload {{}, {screenshot(1, 0)}}
                                    << u"attachment: screenshot-1.jpg (0.0 KB)"_s;
        QTest::newRow("an exact half goes to the even digit")
            << FeedbackPayload {{}, {screenshot(1, 256), screenshot(2, 768)}}
            << u"attachment: screenshot-1.jpg (0.2 KB)\nattachment: screenshot-2.jpg (0.8 KB)"_s;
    }

    void reviewText()
    {
        QFETCH(FeedbackPayload, payload);
        QFETCH(QString, expected);
        QCOMPARE(payload.reviewText(), expected);
    }
};

QTEST_GUILESS_MAIN(TestFeedbackPayload)
#include "tst_feedbackpayload.moc"
