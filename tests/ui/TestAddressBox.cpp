// The box that offers an address the program could not open.
#include "ui/AddressBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestAddressBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheAddressToCopy();
};

void TestAddressBox::showsTheAddressToCopy()
{
    const QString address = QStringLiteral("http://127.0.0.1:8080//WinLogin.aspx?uid=demo&pwd=stone%262026&url=%2Fx");
    QApplication::clipboard()->clear();
    AddressBox box(nullptr, QStringLiteral("Varnelle"), QStringLiteral("No browser opened this address."), address,
                   QStringLiteral("Copy"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("AddressBoxText"))->text(),
             QStringLiteral("No browser opened this address."));
    // The whole address, selectable but not editable.
    QCOMPARE(box.addressEdit()->text(), address);
    QVERIFY(box.addressEdit()->isReadOnly());
    QCOMPARE(box.addressEdit()->selectedText(), address);
    QCOMPARE(box.copyButton()->text(), QStringLiteral("Copy"));

    QTest::mouseClick(box.copyButton(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), address);
    QVERIFY(box.isVisible()); // copying leaves the box open

    auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("AddressBoxButtons"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestAddressBox)
#include "TestAddressBox.moc"
