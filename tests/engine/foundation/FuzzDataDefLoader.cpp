// Fuzz target: the generic XML loader and the data checksum on one data file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "DataDefStandIn.h"
#include "engine/foundation/CGenericXMLWalker.h"

// Writes the input to a file, loads it as XML together with its checksum, and clears up so that
// the next input starts fresh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process number keeps parallel fuzzing processes off each other's file.
    static const std::string path = "/tmp/bx_fuzz_datadef_" + std::to_string(getpid()) + ".xml";
    SetDataDefObjectFactory(bxtest::StandInFactory);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CDataDefObjectList list;
    BXString checksum;
    const BXString file = BxTextFromXml(path);
    LoadGenericXMLFile(file.c_str(), &list, 0, &checksum);
    // The list holds plain pointers, so each reference is given back by hand.
    for (CDataDefObject* o : list) o->Release();
    bxtest::ResetStandInRegistry();
    std::remove(path.c_str());
    return 0;
}
