/*
 * Checks the pure functions of the serial dialogue without any port: collectLine cleans a received
 * line and splits it at STX or ETX, verifyBlock checks a block's &T checksum trailer in two ways,
 * and the Windows-1252 helpers convert between bytes and text. Each table row holds one input and
 * its exact expected result, so the rules can be read from the rows.
 */
#include "comm/SerialDialogue.h"
#include "support/Windows1252.h"

#include <QtTest>

using comm::collectLine;
using comm::verifyBlock;

using Lines = QList<QByteArray>;

class TestSerialDialogue : public QObject {
    Q_OBJECT

private slots:
    // From the rows: CR LF pairs are removed everywhere, and the line is dropped if three or fewer
    // characters remain; &= and &# prefixes are cut and the rest kept to 1000 characters; a part
    // from STX or, when there is no STX, ETX is split off when the marker is at position 1001 or
    // earlier; other control bytes stay.
    void collectLineCleansAndSplits_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Lines>("collected");
        const QByteArray longText(1500, 'y');
        QTest::newRow("two letters and CR LF are dropped") << QByteArray("ab\r\n") << Lines{};
        QTest::newRow("four letters lose their CR LF") << QByteArray("abcd\r\n") << Lines{"abcd"};
        QTest::newRow("a lone LF stays") << QByteArray("abc\n") << Lines{"abc\n"};
        QTest::newRow("a lone CR stays") << QByteArray("ab\rcd") << Lines{"ab\rcd"};
        // "ab\r\ncd\r\n" becomes "abcd": the CR LF pairs inside the line go too, not only the one
        // at its end.
        QTest::newRow("every CR LF pair goes") << QByteArray("ab\r\ncd\r\n") << Lines{"abcd"};
        QTest::newRow("accept prefix") << QByteArray("&=Messwert") << Lines{"Messwert"};
        QTest::newRow("reject prefix") << QByteArray("&#Messwert") << Lines{"Messwert"};
        QTest::newRow("both prefixes") << QByteArray("&=&#Messwert") << Lines{"Messwert"};
        QTest::newRow("prefix keeps 1000 characters")
            << QByteArray("&=") + longText << Lines{QByteArray(1000, 'y')};
        // The part before STX is kept even though it is only "a", so the short-line rule is not
        // applied to each part.
        QTest::newRow("letter, STX and digits") << QByteArray("a\x02"
                                                              "123")
                                                << Lines{"a", "\x02"
                                                              "123"};
        QTest::newRow("STX first stays whole") << QByteArray("\x02"
                                                             "1234")
                                               << Lines{"\x02"
                                                        "1234"};
        QTest::newRow("ETX when there is no STX") << QByteArray("ab\x03"
                                                                "cd")
                                                  << Lines{"ab", "\x03"
                                                                 "cd"};
        // With both markers present, STX wins even though ETX comes earlier.
        QTest::newRow("STX before an earlier ETX") << QByteArray("ab\x03"
                                                                 "cd\x02"
                                                                 "ef")
                                                   << Lines{"ab\x03"
                                                            "cd",
                                                            "\x02"
                                                            "ef"};
        QTest::newRow("STX at character 1001 splits") << QByteArray(1000, 'x') + "\x02"
                                                                                 "zz"
                                                      << Lines{QByteArray(1000, 'x'), "\x02"
                                                                                      "zz"};
        QTest::newRow("STX at character 1002 does not") << QByteArray(1001, 'x') + "\x02"
                                                                                   "zz"
                                                        << Lines{QByteArray(1001, 'x') + "\x02"
                                                                                         "zz"};
        // The second part is limited to 1000 characters counting its STX: "\x02" followed by 999
        // of the letters.
        QTest::newRow("second part keeps 1000 characters")
            << QByteArray("a\x02") + longText << Lines{"a", "\x02" + QByteArray(999, 'y')};
        QTest::newRow("control bytes stay") << QByteArray("\x05"
                                                          "12345:\x01"
                                                          "k")
                                            << Lines{"\x05"
                                                     "12345:\x01"
                                                     "k"};
    }
    void collectLineCleansAndSplits() {
        QFETCH(QByteArray, line);
        QFETCH(Lines, collected);
        QCOMPARE(collectLine(line), collected);
    }

    // Accepted when the four upper-case hex digits after &T equal the byte sum XOR 0xFFFF, taken
    // either over the whole text or over the text without its first two bytes; text is always the
    // part before &T.
    void verifyBlockTestsBothChecksums_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("text");
        // abc: byte sum 294, XOR 0xFFFF = FED9; without "ab": 99 gives FF9C.
        QTest::newRow("whole sum") << QByteArray("abc&TFED9") << true << QByteArray("abc");
        QTest::newRow("sum without the first two")
            << QByteArray("abc&TFF9C") << true << QByteArray("abc");
        QTest::newRow("lower-case digits never match")
            << QByteArray("abc&Tfed9") << false << QByteArray("abc");
        QTest::newRow("wrong digits") << QByteArray("abc&TFED8") << false << QByteArray("abc");
        // Empty text sums to 0, and 0 XOR 0xFFFF gives FFFF.
        QTest::newRow("empty sum") << QByteArray("&TFFFF") << true << QByteArray();
        QTest::newRow("empty sum, other digits") << QByteArray("&TFFFE") << false << QByteArray();
        // Sum of "ab\r\n" is 97+98+13+10 = 218 = 0xDA, and 0xDA XOR 0xFFFF = FF25; without the
        // first two bytes it would be FFE8.
        QTest::newRow("CR LF counts") << QByteArray("ab\r\n&TFF25") << true << QByteArray("ab\r\n");
        // Fewer than four digits after &T are refused, while the text before &T is still returned.
        QTest::newRow("short trailer") << QByteArray("abc&TFE") << false << QByteArray("abc");
    }
    void verifyBlockTestsBothChecksums() {
        QFETCH(QByteArray, line);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, text);
        const comm::BlockCheck check = verifyBlock(line);
        QCOMPARE(check.accepted, accepted);
        QCOMPARE(check.text, text);
    }

    // A byte sum above 65535 is not cut to 16 bits, so no four-digit trailer matches; a long
    // block is summed without any fixed buffer.
    void longBlocksNeverMatchAndDoNotOverflow() {
        // 20000 × 255 = 5,100,000; its low 16 bits are 0xD1E0, which gives the trailer "2E1F".
        const QByteArray block(20000, '\xFF'); // sum 5,100,000
        const int low16 = (20000 * 255) & 0xFFFF;
        const QByteArray cut =
            QByteArray::number(low16 ^ 0xFFFF, 16).toUpper().rightJustified(4, '0');
        QVERIFY(!verifyBlock(block + "&T" + cut).accepted);
        // Even when refused, the whole 20000-byte text is returned.
        QCOMPARE(verifyBlock(block + "&T" + cut).text.size(), 20000);
    }

    void windows1252RoundTripsEveryByte() {
        QByteArray all;
        // All byte values 0 to 255, including those that Windows-1252 leaves unassigned.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = support::fromWindows1252(all);
        // One character per byte, and converting back gives the same bytes, so no byte is lost or
        // merged.
        QCOMPARE(text.size(), 256);
        QCOMPARE(support::toWindows1252(text), all);
        QCOMPARE(text.at(0xF8), QChar(0x00F8)); // the instrument's degree sign: ø
        QCOMPARE(text.at(0x98), QChar(0x02DC)); // ˜
        QCOMPARE(text.at(0x80), QChar(0x20AC)); // €
        // ü and ß map to their single bytes, € to 0x80; the CJK character and the emoji each
        // become one '?', so the emoji's surrogate pair counts as one character.
        QCOMPARE(support::toWindows1252(QStringLiteral("Grüße €漢😀")), QByteArray("Gr\xFC\xDF"
                                                                               "e \x80??"));
    }
};

// No widgets are used, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestSerialDialogue)
#include "tst_serialdialogue.moc"
