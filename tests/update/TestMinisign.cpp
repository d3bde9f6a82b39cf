// The publisher's signature check: keys and signatures made by the minisign
// tool itself, verified by MinisignVerifier, and every verdict compared with
// the tool's own "minisign -V" on the same files. Damaged and hostile files
// are refused with a reason.
#include "updatecore/MinisignVerifier.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Failure = MinisignVerifier::Failure;

// Registers Failure with the meta-type system so it can be a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(MinisignVerifier::Failure)

namespace {
// Passed to minisign with -t when signing; a signature that verifies must hand exactly this text
// back, and its "version 2.3" is what the trusted-comment row rewrites.
const QString TrustedComment = QStringLiteral("version 2.3 of update.txt");

// The lines of a signature or key file (a final newline gives an empty last line).
QList<QByteArray> lines(const QByteArray& file)
{
    // A four-line file with a final newline splits into five parts, the last one empty, and joined
    // puts the newline back.
    return file.split('\n');
}

QByteArray joined(const QList<QByteArray>& lines)
{
    return lines.join('\n');
}

// Decodes line `index` of a file, lets `change` edit the bytes, encodes them back.
template <typename Change> QByteArray withDecodedLine(const QByteArray& file, int index, Change change)
{
    // Index 1 is the signature line and 3 the global signature line; re-encoding with padding
    // keeps the line well-formed base64, so only the changed bytes differ.
    QList<QByteArray> parts = lines(file);
    QByteArray bytes = QByteArray::fromBase64(parts[index]);
    change(bytes);
    parts[index] = bytes.toBase64();
    return joined(parts);
}

// Deterministic noise for the garbage files.
QByteArray noise(int size, quint32 seed)
{
    // The same seed always gives the same bytes, so a failing garbage row can be reproduced; each
    // byte is bits 16 to 23 of the running state.
    QByteArray bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return bytes;
}
} // namespace

class TestMinisign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keyIdAsMinisignPrintsIt();
    void keyIdText_data();
    void keyIdText();
    void verify_data();
    void verify();
    void malformedSignature_data();
    void malformedSignature();
    void truncatedSignature_data();
    void truncatedSignature();
    void malformedKey_data();
    void malformedKey();
    void truncatedKey();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void runMinisign(const QStringList& arguments);
    bool minisignAccepts(const QByteArray& message, const QByteArray& signatureFile);
    QByteArray readFile(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& bytes) const;

    // Set by initTestCase; when minisign is not found the whole class is skipped.
    QString m_minisign;
    // QTemporaryDir removes the directory, with the generated keys and files, when it is
    // destroyed.
    QTemporaryDir m_dir;
    QByteArray m_message;
    QByteArray m_publisherKey; // public key files
    QByteArray m_strangerKey;
    // Four entries: publisher and stranger, each signed in prehashed and legacy mode.
    QHash<QString, QByteArray> m_signatures; // "<signer> <mode>" -> signature file
};

// Runs minisign inside m_dir, so relative file names in the arguments resolve there; a run over 60
// seconds or a non-zero exit fails the check, with the arguments and output in the message.
void TestMinisign::runMinisign(const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(m_minisign, arguments);
    process.closeWriteChannel(); // never wait for a password
    QVERIFY2(process.waitForFinished(60000), qPrintable(arguments.join(' ')));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(arguments.join(' ') + QLatin1String(": ") + QString::fromLocal8Bit(process.readAll())));
}

// Asks minisign to verify against publisher.pub, the key verify() also uses, so stranger
// signatures meet the same key; checked.txt and checked.minisig are rewritten on each call.
bool TestMinisign::minisignAccepts(const QByteArray& message, const QByteArray& signatureFile)
{
    writeFile(QStringLiteral("checked.txt"), message);
    writeFile(QStringLiteral("checked.minisig"), signatureFile);
    QProcess process;
    process.start(m_minisign,
                  {QStringLiteral("-V"), QStringLiteral("-q"), QStringLiteral("-p"), path("publisher.pub"),
                   QStringLiteral("-m"), path("checked.txt"), QStringLiteral("-x"), path("checked.minisig")});
    process.closeWriteChannel();
    // A hang aborts the whole run with qFatal, since there is no verdict to return.
    if (!process.waitForFinished(60000))
        qFatal("minisign -V did not finish");
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An unreadable file aborts the run, since no test can go on without it.
QByteArray TestMinisign::readFile(const QString& name) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

void TestMinisign::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(path(name));
    // A short write fails as well as a failed open; Truncate keeps no tail of an earlier, longer
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

// Generates both key pairs and signs update.txt with each in both modes, giving the four signature
// files every later test reads.
void TestMinisign::initTestCase()
{
    m_minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (m_minisign.isEmpty())
        QSKIP("minisign is not installed (scripts/install-deps.sh installs it)");
    QVERIFY(m_dir.isValid());

    m_message = QByteArrayLiteral("[Version]\nVersion=2.3\n\n[Files]\nvarnelle=varnelle.z\n");
    writeFile(QStringLiteral("update.txt"), m_message);
    for (const QString& signer : {QStringLiteral("publisher"), QStringLiteral("stranger")}) {
        // -W: a secret key without password, so that nothing asks for one.
        runMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), signer + QLatin1String(".pub"),
                     QStringLiteral("-s"), signer + QLatin1String(".key")});
        for (const QString& mode : {QStringLiteral("prehashed"), QStringLiteral("legacy")}) {
            const QString signature = signer + QLatin1Char('-') + mode + QLatin1String(".minisig");
            QStringList arguments = {QStringLiteral("-S"),
                                     QStringLiteral("-s"),
                                     signer + QLatin1String(".key"),
                                     QStringLiteral("-m"),
                                     QStringLiteral("update.txt"),
                                     QStringLiteral("-x"),
                                     signature,
                                     QStringLiteral("-t"),
                                     TrustedComment};
            // -l asks for a legacy signature; without it a prehashed one is made.
            if (mode == QLatin1String("legacy"))
                arguments << QStringLiteral("-l");
            runMinisign(arguments);
            m_signatures.insert(signer + QLatin1Char(' ') + mode, readFile(signature));
        }
    }
    m_publisherKey = readFile(QStringLiteral("publisher.pub"));
    m_strangerKey = readFile(QStringLiteral("stranger.pub"));
    // The two modes really differ in the algorithm they name.
    QCOMPARE(QByteArray::fromBase64(lines(m_signatures.value("publisher prehashed"))[1]).left(2), QByteArray("ED"));
    QCOMPARE(QByteArray::fromBase64(lines(m_signatures.value("publisher legacy"))[1]).left(2), QByteArray("Ed"));
}

// The printed id is upper-case hex with leading zeros dropped: a last stored byte of 01 gives 15
// digits, 00 gives 14, and all-zero bytes give "0".
void TestMinisign::keyIdText_data()
{
    // The 8 id bytes as the key file stores them (little-endian), and the id minisign prints.
    QTest::addColumn<QByteArray>("idBytes");
    QTest::addColumn<QString>("printed");
    QTest::newRow("all digits") << QByteArray::fromHex("efcdab8967452381") << QStringLiteral("8123456789ABCDEF");
    QTest::newRow("leading zero") << QByteArray::fromHex("efcdab8967452301") << QStringLiteral("123456789ABCDEF");
    QTest::newRow("leading zero byte") << QByteArray::fromHex("efcdab8967452300") << QStringLiteral("23456789ABCDEF");
    QTest::newRow("zero") << QByteArray(8, '\0') << QStringLiteral("0");
}

void TestMinisign::keyIdText()
{
    QFETCH(QByteArray, idBytes);
    QFETCH(QString, printed);
    // Any 32 bytes make a key the parser accepts; only the id matters here.
    const QByteArray key =
        "untrusted comment: test key\n" + ("Ed" + idBytes + QByteArray(32, '\x07')).toBase64() + "\n";
    // The key line is "Ed", then the eight id bytes and 32 key bytes, base64-encoded.
    const MinisignVerifier verifier(key);
    QVERIFY2(verifier.hasKey(), qPrintable(verifier.keyError()));
    QCOMPARE(verifier.keyId(), printed);
}

void TestMinisign::keyIdAsMinisignPrintsIt()
{
    // minisign names the key id in the public key file's comment.
    for (const QByteArray& keyFile : {m_publisherKey, m_strangerKey}) {
        const MinisignVerifier verifier(keyFile);
        QVERIFY2(verifier.hasKey(), qPrintable(verifier.keyError()));
        // Eight id bytes print as at most 16 hex digits.
        QVERIFY(!verifier.keyId().isEmpty() && verifier.keyId().size() <= 16);
        QCOMPARE(lines(keyFile)[0], "untrusted comment: minisign public key " + verifier.keyId().toLatin1());
    }
    // The generated keys must have different ids, or the WrongKey rows could not tell them apart.
    QVERIFY(MinisignVerifier(m_publisherKey).keyId() != MinisignVerifier(m_strangerKey).keyId());
}

// Eleven rows per mode. A stranger's signature is WrongKey by its key id, but with our id spliced
// in it fails as BadSignature. Altering the trusted comment or the global signature gives
// BadTrustedComment.
void TestMinisign::verify_data()
{
    QTest::addColumn<QString>("signature"); // "<signer> <mode>"
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("messageChanged");
    QTest::addColumn<Failure>("failure");

    for (const QString& mode : {QStringLiteral("prehashed"), QStringLiteral("legacy")}) {
        const QString publisher = QStringLiteral("publisher ") + mode;
        const QString stranger = QStringLiteral("stranger ") + mode;
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(mode), name);
        };
        row("valid") << publisher << "none" << false << Failure::None;
        row("valid with CRLF lines") << publisher << "crlf" << false << Failure::None;
        row("valid without final newline") << publisher << "no final newline" << false << Failure::None;
        row("one message byte changed") << publisher << "none" << true << Failure::BadSignature;
        row("another key") << stranger << "none" << false << Failure::WrongKey;
        row("another key under our key id") << stranger << "our key id" << false << Failure::BadSignature;
        row("trusted comment altered") << publisher << "trusted comment" << false << Failure::BadTrustedComment;
        row("global signature byte changed")
            << publisher << "global signature byte" << false << Failure::BadTrustedComment;
        row("signature byte changed") << publisher << "signature byte" << false << Failure::BadSignature;
        // Swapping "ED" and "Ed" names the other known mode, which fails as BadSignature rather
        // than UnknownAlgorithm.
        row("other algorithm named") << publisher << "other algorithm" << false << Failure::BadSignature;
        row("unknown algorithm") << publisher << "unknown algorithm" << false << Failure::UnknownAlgorithm;
    }
}

void TestMinisign::verify()
{
    QFETCH(QString, signature);
    QFETCH(QString, change);
    QFETCH(bool, messageChanged);
    QFETCH(Failure, failure);

    QByteArray file = m_signatures.value(signature);
    QVERIFY(!file.isEmpty());
    // Bytes 2 to 9 of the decoded public key line are the publisher's key id.
    const QByteArray ourKeyId = QByteArray::fromBase64(lines(m_publisherKey)[1]).mid(2, 8);
    if (change == QLatin1String("crlf")) {
        // Every line end becomes CRLF, including the final one.
        file.replace("\n", "\r\n");
    } else if (change == QLatin1String("no final newline")) {
        QVERIFY(file.endsWith('\n'));
        file.chop(1);
    } else if (change == QLatin1String("our key id")) {
        file = withDecodedLine(file, 1, [&](QByteArray& bytes) { bytes.replace(2, 8, ourKeyId); });
    } else if (change == QLatin1String("trusted comment")) {
        QVERIFY(file.contains("version 2.3"));
        file.replace("version 2.3", "version 9.3");
    } else if (change == QLatin1String("global signature byte")) {
        // Flips one bit of byte 20 of the decoded global signature line.
        file = withDecodedLine(file, 3, [](QByteArray& bytes) { bytes[20] = char(bytes[20] ^ 0x01); });
    } else if (change == QLatin1String("signature byte")) {
        // Byte 30 lies past the two algorithm bytes and eight key id bytes, inside the signature
        // itself.
        file = withDecodedLine(file, 1, [](QByteArray& bytes) { bytes[30] = char(bytes[30] ^ 0x01); });
    } else if (change == QLatin1String("other algorithm")) {
        file = withDecodedLine(file, 1, [](QByteArray& bytes) { bytes[1] = bytes[1] == 'D' ? 'd' : 'D'; });
    } else if (change == QLatin1String("unknown algorithm")) {
        file = withDecodedLine(file, 1, [](QByteArray& bytes) { bytes.replace(0, 2, "Xy"); });
    } else {
        QCOMPARE(change, QStringLiteral("none"));
    }
    QByteArray message = m_message;
    // Byte 10 of the message is the "V" that starts its second line; xor 0x20 flips its case.
    if (messageChanged)
        message[10] = char(message[10] ^ 0x20);

    const MinisignVerifier verifier(m_publisherKey);
    QVERIFY2(verifier.hasKey(), qPrintable(verifier.keyError()));
    const MinisignVerifier::Verification result = verifier.verify(message, file);
    QCOMPARE(result.failure, failure);
    // ok must agree with the failure code; a refused result carries a reason and no trusted
    // comment.
    QCOMPARE(result.ok, failure == Failure::None);
    if (result.ok) {
        QVERIFY(result.reason.isEmpty());
        QCOMPARE(result.trustedComment, TrustedComment);
    } else {
        QVERIFY(!result.reason.isEmpty());
        QVERIFY(result.trustedComment.isEmpty());
    }
    // The tool that made the signature comes to the same verdict.
    QCOMPARE(minisignAccepts(message, file), result.ok);
}

// Each row is a signature file that must be refused as MalformedSignature, made from the valid
// prehashed file by removing, adding or damaging lines, or taken from unrelated bytes.
void TestMinisign::malformedSignature_data()
{
    QTest::addColumn<QByteArray>("file");

    const QByteArray valid = m_signatures.value("publisher prehashed");
    const QList<QByteArray> parts = lines(valid);
    QCOMPARE(parts.size(), 5); // four lines and the final newline
    const auto replaced = [&](int index, const QByteArray& line) {
        QList<QByteArray> copy = parts;
        copy[index] = line;
        return joined(copy);
    };
    // The decoded signature and global lines, for the rows that change their length by one byte.
    const QByteArray signatureLine = QByteArray::fromBase64(parts[1]);
    const QByteArray globalLine = QByteArray::fromBase64(parts[3]);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only newlines") << QByteArray("\n\n\n\n");
    QTest::newRow("only the untrusted comment") << parts[0] + '\n';
    QTest::newRow("global signature missing") << joined(parts.mid(0, 3));
    QTest::newRow("trusted comment line missing") << joined({parts[0], parts[1], parts[3], parts[4]});
    QTest::newRow("a line too many") << joined({parts[0], parts[1], parts[2], parts[3], "extra", ""});
    QTest::newRow("a blank line inside") << joined({parts[0], "", parts[1], parts[2], parts[3], ""});
    QTest::newRow("no untrusted comment prefix") << replaced(0, "comment: signature");
    QTest::newRow("no trusted comment prefix") << replaced(2, "comment: " + TrustedComment.toUtf8());
    QTest::newRow("signature line not base64") << replaced(1, QByteArray(100, '!'));
    // Cutting at the first "=" drops the base64 padding, and these rows expect unpadded lines to
    // be refused.
    QTest::newRow("signature line without padding") << replaced(1, parts[1].left(parts[1].indexOf('=')));
    QTest::newRow("signature line a byte short") << replaced(1, signatureLine.chopped(1).toBase64());
    QTest::newRow("signature line a byte long") << replaced(1, (signatureLine + 'x').toBase64());
    QTest::newRow("signature line empty") << replaced(1, "");
    QTest::newRow("global signature not base64") << replaced(3, QByteArray(88, '*'));
    QTest::newRow("global signature without padding") << replaced(3, parts[3].left(parts[3].indexOf('=')));
    QTest::newRow("global signature a byte short") << replaced(3, globalLine.chopped(1).toBase64());
    QTest::newRow("global signature a byte long") << replaced(3, (globalLine + 'x').toBase64());
    // A 64 KiB trusted comment is refused, so comment length has a limit.
    QTest::newRow("huge trusted comment") << replaced(2, "trusted comment: " + QByteArray(64 * 1024, 'x'));
    // The public key file has two lines, not four, and is refused as a signature.
    QTest::newRow("the public key file") << m_publisherKey;
    QTest::newRow("garbage") << noise(300, 7);
    QTest::newRow("garbage lines") << noise(80, 1) + '\n' + noise(100, 2) + '\n' + noise(60, 3) + '\n' + noise(88, 4);
    QTest::newRow("nul bytes") << QByteArray(500, '\0');
}

// Every row is checked against the valid publisher key, so only the file itself can cause the
// refusal.
void TestMinisign::malformedSignature()
{
    QFETCH(QByteArray, file);
    const MinisignVerifier verifier(m_publisherKey);
    const MinisignVerifier::Verification result = verifier.verify(m_message, file);
    QVERIFY(!result.ok);
    QCOMPARE(result.failure, Failure::MalformedSignature);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(result.trustedComment.isEmpty());
}

void TestMinisign::truncatedSignature_data()
{
    QTest::addColumn<QString>("signature");
    QTest::newRow("prehashed") << QStringLiteral("publisher prehashed");
    QTest::newRow("legacy") << QStringLiteral("publisher legacy");
}

void TestMinisign::truncatedSignature()
{
    QFETCH(QString, signature);
    const QByteArray file = m_signatures.value(signature);
    QVERIFY(file.endsWith('\n'));
    const MinisignVerifier verifier(m_publisherKey);
    // Every cut is refused, except only the final newline.
    for (qsizetype length = 0; length < file.size() - 1; ++length) {
        const MinisignVerifier::Verification result = verifier.verify(m_message, file.left(length));
        QVERIFY2(!result.ok, qPrintable(QStringLiteral("accepted when cut to %1 bytes").arg(length)));
        QCOMPARE(result.failure, Failure::MalformedSignature);
    }
    // Without the final newline, and whole, the file verifies.
    QVERIFY(verifier.verify(m_message, file.chopped(1)).ok);
    QVERIFY(verifier.verify(m_message, file).ok);
}

// Each row is a public key file that must not load, mostly built from the publisher key's two
// lines.
void TestMinisign::malformedKey_data()
{
    QTest::addColumn<QByteArray>("keyFile");

    const QList<QByteArray> parts = lines(m_publisherKey);
    QCOMPARE(parts.size(), 3); // two lines and the final newline
    const QByteArray keyLine = QByteArray::fromBase64(parts[1]);
    // Keeps the comment line and the final newline and replaces only the key line.
    const auto withKeyLine = [&](const QByteArray& line) { return joined({parts[0], line, ""}); };

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only the comment") << parts[0] + '\n';
    QTest::newRow("only the key line") << parts[1] + '\n';
    QTest::newRow("no comment prefix") << joined({"comment: minisign public key", parts[1], ""});
    QTest::newRow("a line too many") << joined({parts[0], parts[1], parts[1], ""});
    QTest::newRow("key not base64") << withKeyLine(QByteArray(56, '#'));
    // The key line is 56 base64 characters; 55 is one short.
    QTest::newRow("key a character short") << withKeyLine(parts[1].left(55));
    QTest::newRow("key a byte short") << withKeyLine(keyLine.chopped(1).toBase64());
    QTest::newRow("key a byte long") << withKeyLine((keyLine + 'x').toBase64());
    // "Xd" keeps the length but replaces the "Ed" algorithm name.
    QTest::newRow("not an Ed25519 key") << withKeyLine(("Xd" + keyLine.mid(2)).toBase64());
    QTest::newRow("huge comment") << joined({"untrusted comment: " + QByteArray(64 * 1024, 'c'), parts[1], ""});
    QTest::newRow("a signature file") << m_signatures.value("publisher prehashed");
    QTest::newRow("garbage") << noise(200, 11);
    QTest::newRow("nul bytes") << QByteArray(100, '\0');
}

// A key that failed to load has no id and turns every verification into MalformedKey, with
// keyError as the reason, even for a valid signature.
void TestMinisign::malformedKey()
{
    QFETCH(QByteArray, keyFile);
    const MinisignVerifier verifier(keyFile);
    QVERIFY(!verifier.hasKey());
    QVERIFY(!verifier.keyError().isEmpty());
    QVERIFY(verifier.keyId().isEmpty());
    // A valid signature does not help a key that could not be read.
    const MinisignVerifier::Verification result = verifier.verify(m_message, m_signatures.value("publisher prehashed"));
    QVERIFY(!result.ok);
    QCOMPARE(result.failure, Failure::MalformedKey);
    QCOMPARE(result.reason, verifier.keyError());
}

void TestMinisign::truncatedKey()
{
    QVERIFY(m_publisherKey.endsWith('\n'));
    // As in truncatedSignature: any cut shorter than dropping only the final newline leaves no
    // key.
    for (qsizetype length = 0; length < m_publisherKey.size() - 1; ++length) {
        const MinisignVerifier verifier(m_publisherKey.left(length));
        QVERIFY2(!verifier.hasKey(), qPrintable(QStringLiteral("a key read when cut to %1 bytes").arg(length)));
    }
    QVERIFY(MinisignVerifier(m_publisherKey.chopped(1)).hasKey());
    QVERIFY(MinisignVerifier(m_publisherKey).hasKey());
}

QTEST_GUILESS_MAIN(TestMinisign)
#include "TestMinisign.moc"
