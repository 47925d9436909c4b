// Prints every geometry/rate/compression row as the calculator computes and
// shows it: keys, the rate in bytes per second, the compression ratio, and the
// rate as the window writes it in each display unit (tab-separated, one row a
// line).
#include "DataRateController.h"
#include "VideoFormatDescriptor.h"

#include <QApplication>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vyx"));
    QCoreApplication::setApplicationName(QStringLiteral("PelmDataRateCalculatorDump"));
    DataRateController window;
    const unsigned sizes = CountOfVideoSizeItems(), rates = CountOfVideoRateItems(), codecs = CountOfVideoCodecItems();
    std::vector<QString> shown[3];
    for (int unit = 0; unit < 3; ++unit) {
        window.doUnitsSwitch(unit);
        for (unsigned s = 0; s < sizes; ++s)
            for (unsigned r = 0; r < rates; ++r)
                for (unsigned c = 0; c < codecs; ++c) {
                    const double rate = VideoDataRate(s, r, c);
                    shown[unit].push_back(window.makeDataRateString(unit == DataRateController::kBits ? rate * 8 : rate));
                }
    }
    char sizeKey[kVideoDescriptorTextSize], codecKey[kVideoDescriptorTextSize];
    size_t row = 0;
    for (unsigned s = 0; s < sizes; ++s) {
        VideoSizeKeyAtNdx(s, sizeKey);
        for (unsigned r = 0; r < rates; ++r)
            for (unsigned c = 0; c < codecs; ++c, ++row) {
                VideoCodecKeyAtNdx(c, codecKey);
                double ratio = 0;
                const double rate = VideoDataRate(s, r, c, &ratio);
                std::printf("%s\t%d\t%s\t%.17g\t%.17g\t%s/sec\t%s/sec\t%s/sec\n", sizeKey, VideoRateKeyAtNdx(r), codecKey,
                            rate, ratio, qPrintable(shown[0][row]), qPrintable(shown[1][row]), qPrintable(shown[2][row]));
            }
    }
    return 0;
}
