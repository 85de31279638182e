// Fuzz target: the garage's save layout and the profile blob read from arbitrary save bytes. The
// first input byte chooses the reader: the garage alone (PlayerGarage::Read with the input as the
// buffer) or the whole profile blob (ProfileDatabase::ReadProfileBlob, the input padded or cut to
// the blob's size so that the garage's counts and the bindings block are reached). A refused input
// must leave the garage as it was; an accepted one is written and read again to the same bytes
// (stock car-type indices outside the table having become -1).
#include "cars/garage/ProfileDatabase.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 17))
        return 0;
    static ProfileDatabase *database = new ProfileDatabase;
    const bool wholeBlob = (data[0] & 1) != 0;
    data++;
    size--;
    PlayerGarage &garage = database->Profiles[0].Garage;
    garage.TunedCars[0].Key = 0x600D;
    if (!wholeBlob)
    {
        std::vector<uint8_t> bytes(data, data + size);
        const uint8_t *at = bytes.data();
        int left = (int)bytes.size();
        if (!garage.Read(&at, &left))
        {
            if (garage.TunedCars[0].Key != 0x600D || at != bytes.data())
                std::abort();
            return 0;
        }
        std::vector<uint8_t> first(GARAGE_SAVE_SIZE), second(GARAGE_SAVE_SIZE);
        uint8_t *out = first.data();
        int room = GARAGE_SAVE_SIZE;
        if (!garage.Write(&out, &room))
            std::abort();
        const uint8_t *in = first.data();
        left = GARAGE_SAVE_SIZE;
        out = second.data();
        room = GARAGE_SAVE_SIZE;
        if (!garage.Read(&in, &left) || !garage.Write(&out, &room) || first != second)
            std::abort();
        return 0;
    }
    const int blobSize = ProfileDatabase::GetProfileBlobSize();
    std::vector<uint8_t> blob(blobSize, 0);
    memcpy(blob.data(), data, size < (size_t)blobSize ? size : (size_t)blobSize);
    // Small inputs reach the counts of the layout through the first bytes.
    if (size >= 12 && size < (size_t)GARAGE_SAVE_SIZE)
    {
        memcpy(&blob[1152], data, 4);
        memcpy(&blob[32766], data + 4, 4);
        memcpy(&blob[39226], data + 8, 4);
    }
    if (!database->ReadProfileBlob(blob.data(), blobSize) && garage.TunedCars[0].Key != 0x600D)
        std::abort();
    database->ReadProfileBlob(blob.data(), (int)size); // any other size is refused
    return 0;
}
