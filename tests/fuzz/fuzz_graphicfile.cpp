// Arbitrary bytes as a keyer graphic or test-pattern image file: a picture
// is stored only with a size of width x height x 4 bytes within the limit,
// and its stored bytes read back whole.
#include "customfiles.h"
#include "fuzztemp.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

// The register model keeps its values below the home folder: a home of this
// process's own, so that the processes of a fork-mode run never share them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzztemp::Folder().empty()) setenv("HOME", fuzztemp::Folder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_graphicfile";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    static VirtualRegisterModel* model = new VirtualRegisterModel;
    static const QString path = QDir::tempPath() + QString("/fuzz_graphicfile_%1").arg(QCoreApplication::applicationPid());
    (void)app;
    SetCustomFileMessageSink(nullptr);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    model->SetRegistryIntValue("Fuzz Size", 0);
    if (SaveGraphicFileData(*model, "Fuzz", path)) {
        const int width = model->GetRegistryIntValue("Fuzz Width", -1);
        const int height = model->GetRegistryIntValue("Fuzz Height", -1);
        const int bytes = model->GetRegistryIntValue("Fuzz Size", -1);
        if (width < 1 || height < 1 || uint64_t(bytes) != uint64_t(width) * uint64_t(height) * 4 ||
            uint64_t(bytes) > kMaxGraphicBytes)
            std::abort();
        std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
        if (!model->GetRegistryDataBuffer("Fuzz Data", pixels.data(), bytes, "")) std::abort();
    } else if (model->GetRegistryIntValue("Fuzz Size", -1) != 0) {
        std::abort();  // a refused picture stores nothing
    }
    QFile::remove(path);
    return 0;
}
