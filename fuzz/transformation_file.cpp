// The transformation file reader: the files in XML/ come with the program and
// its updates. An input is a transformation file, optionally followed by a
// line "----" and an answer it is applied to.

#include "FuzzSupport.h"

#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "services/TransformationFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [fileText, answer] = Fuzz::split(Fuzz::bytes(data, size), QByteArrayLiteral("\n----\n"));
    try {
        const TransformationFile file = TransformationFile::parse(fileText, QStringLiteral("fuzz"));
        (void)file.containerPath();
        (void)file.recordPath();
        ClientDataSet dataSet;
        file.fill(answer, dataSet);
    } catch (const Exception&) {
    }
    return 0;
}
