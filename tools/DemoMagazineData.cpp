/*
 * Builds the magazine data: two scene bundles, two texture packs, and the message texts of one
 * language. The scenes hold no textures themselves. They refer to them by the hash of their name,
 * and the packs are built from the list of names below, so a name used in a scene has to stand in
 * that list as well. The file part and the text part share no state and can be called in either
 * order.
 */
#include "tools/DemoMagazineData.h"

#include "base/StringHash.h"
#include "render/packs/StreamingPack.h"
#include "tools/BundleWriter.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/MagazineSceneWriter.h"

#include <cstring>

namespace
{

// The backdrop textures of the covers: a street, a garage and a harbour set.
const char *const kBackdropTextures[] = {
    "MAG_SKY_DUSK",     "MAG_SKY_NIGHT",   "MAG_WALL_BRICK", "MAG_WALL_CONCRETE", "MAG_FLOOR_ASPHALT",
    "MAG_FLOOR_TILES",  "MAG_FLOOR_WET",   "MAG_PROP_CONES", "MAG_PROP_CRATES",   "MAG_PROP_LAMPS",
    "MAG_LOGO_TUNER",   "MAG_LOGO_STREET", "MAG_FRAME_GOLD", "MAG_FRAME_CHROME",
};

// Scene keys and the texture names they refer to go through this one hash; a misspelt name still
// compiles and gives a key that matches nothing.
uint32_t Key(const char *name) { return bStringHash(name); }

// Both kinds of backdrop share walls, floors and logos. Night puts the night sky first instead of
// second and swaps the prop and the frame.
MagazineBackdrop Backdrop(const char *subject, bool night)
{
    MagazineBackdrop b = {};
    b.Key = Key(subject);
    // Each Counts entry gives the number of keys filled in the list numbered one higher: Counts[0]
    // is for List1, Counts[5] for List6. Change the two together, as the slots past the count stay
    // zero from the initialisation.
    b.Counts[0] = 2;
    b.List1[0] = Key(night ? "MAG_SKY_NIGHT" : "MAG_SKY_DUSK");
    b.List1[1] = Key(night ? "MAG_SKY_DUSK" : "MAG_SKY_NIGHT");
    b.Counts[1] = 2;
    b.List2[0] = Key("MAG_WALL_BRICK");
    b.List2[1] = Key("MAG_WALL_CONCRETE");
    b.Counts[2] = 3;
    b.List3[0] = Key("MAG_FLOOR_ASPHALT");
    b.List3[1] = Key("MAG_FLOOR_TILES");
    b.List3[2] = Key("MAG_FLOOR_WET");
    b.Counts[3] = 1;
    b.List4[0] = Key(night ? "MAG_PROP_LAMPS" : "MAG_PROP_CONES");
    b.Counts[4] = 2;
    b.List5[0] = Key("MAG_LOGO_TUNER");
    b.List5[1] = Key("MAG_LOGO_STREET");
    b.Counts[5] = 1;
    b.List6[0] = Key(night ? "MAG_FRAME_CHROME" : "MAG_FRAME_GOLD");
    return b;
}

MagazineSceneDesc MagazineScene()
{
    MagazineSceneDesc d;
    // Three-quarter front with the hood up, and a low side view with the doors open.
    MagazineCarPose front = {};
    front.Key = Key("MAG_POSE_FRONT");
    front.PartFlags = 0x1;
    const float frontCamera[12] = {35.0f, -8.0f, 4.2f, 1.1f, 0.6f, 0.0f, 0.0f, 0.5f, 45.0f, 0.1f, 20.0f, 0.0f};
    // The copy takes its size from the local array, 12 floats or 48 bytes, so Camera must have
    // room for all of them.
    memcpy(front.Camera, frontCamera, sizeof(frontCamera));
    MagazineCarPose side = {};
    side.Key = Key("MAG_POSE_SIDE");
    side.PartFlags = 0x6;
    const float sideCamera[12] = {90.0f, 12.0f, 5.0f, 0.4f, 0.3f, 0.0f, 0.0f, 0.4f, 38.0f, 0.1f, 20.0f, -2.0f};
    memcpy(side.Camera, sideCamera, sizeof(sideCamera));
    d.Poses = {front, side};
    MagazineEnvironmentMap studio = {};
    studio.Key = Key("MAG_ENV_STUDIO");
    studio.SceneKey = Key("SHOWROOM");
    // strcpy does not check the room in Name: the longer of the two names, "STREET_NIGHT", needs
    // 13 bytes with its terminator.
    strcpy(studio.Name, "STUDIO");
    MagazineEnvironmentMap street = {};
    street.Key = Key("MAG_ENV_STREET");
    // Both environment maps name the same scene key and differ only in their own key and name.
    street.SceneKey = Key("SHOWROOM");
    strcpy(street.Name, "STREET_NIGHT");
    d.EnvironmentMaps = {studio, street};
    // The first backdrop is the default of subjects without one.
    d.Backdrops = {Backdrop("MAG_TUNER_01", false), Backdrop("DEMO_SHOWCASE_1", true)};
    return d;
}

ShowcaseSceneDesc ShowcaseScene()
{
    ShowcaseSceneDesc d;
    const char *const cameras[2] = {"SHOWCASE_CAM_WIDE", "SHOWCASE_CAM_CLOSE"};
    for (int i = 0; i < 2; i++)
    {
        ShowcaseCamera c = {};
        c.Key = Key(cameras[i]);
        // The two cameras differ in two values only, the third and the seventh: 7.5 and 50 for the
        // first, 4 and 35 for the second.
        const float values[9] = {0.0f, 1.2f, i == 0 ? 7.5f : 4.0f, 0.0f, 0.6f, 0.0f, i == 0 ? 50.0f : 35.0f, 0.1f,
                                 200.0f};
        memcpy(c.Values, values, sizeof(values));
        d.Cameras.push_back(c);
    }
    // The sets below refer to these poses by hashing the same names again, so a renamed pose must
    // be renamed there too.
    ShowcasePose parked = {Key("SHOWCASE_POSE_PARKED"), {0.0f, 0.0f}};
    ShowcasePose angled = {Key("SHOWCASE_POSE_ANGLED"), {25.0f, 0.2f}};
    d.Poses = {parked, angled};
    ShowcaseSet pier = {};
    // This is the same key as that of the night backdrop in the magazine scene, so one subject
    // name finds an entry in either scene.
    pier.Key = Key("DEMO_SHOWCASE_1");
    pier.Counts[0] = 2;
    pier.List1[0] = Key("SHOWCASE_CAM_WIDE");
    pier.List1[1] = Key("SHOWCASE_CAM_CLOSE");
    pier.Counts[1] = 1;
    pier.List2[0] = Key("SHOWCASE_POSE_ANGLED");
    pier.Counts[2] = 3;
    pier.List3[0] = Key("MAG_SKY_DUSK");
    pier.List3[1] = Key("MAG_SKY_NIGHT");
    pier.List3[2] = Key("MAG_FLOOR_WET");
    pier.Counts[3] = 1;
    pier.List4[0] = Key("MAG_FRAME_CHROME");
    // The second set starts as a copy of the first and keeps its textures and frame; only what
    // follows differs. Anything changed in the first set above therefore changes here too.
    ShowcaseSet lot = pier;
    lot.Key = Key("SHOWCASE_SET_LOT");
    // Lowering the count is enough to drop the close camera. Its key stays in List1[1], past the
    // count.
    lot.Counts[0] = 1;
    lot.List2[0] = Key("SHOWCASE_POSE_PARKED");
    d.Sets = {pier, lot};
    return d;
}

// A plain bundle of the chunk tree.
std::vector<uint8_t> Bundle(const std::vector<uint8_t> &tree)
{
    ByteWriter out;
    WriteBundle(tree.data(), tree.size(), BUNDLE_PLAIN, &out);
    return out.Bytes();
}

// Each backdrop texture in flat colours, at 32 x 32 (high) or 16 x 16 (low).
std::vector<uint8_t> MagazineTexturePack(int size)
{
    // Both packs are built from the same names in the same order, so a key found in one is found
    // in the other. Only the size differs: 1024 texels a texture at 32, 256 at 16.
    std::vector<StreamingMemberDesc> members;
    uint32_t colour = 0xFF303848u;
    for (const char *name : kBackdropTextures)
    {
        // The side is squared because the textures are square; BuildTextureMember is given the
        // same size for width and height, and the three must agree.
        std::vector<uint32_t> texels((size_t)(size * size), colour);
        members.push_back(BuildTextureMember(name, size, size, 32, texels.data(), nullptr));
        colour += 0x00101408u;
    }
    return BuildStreamingPack(STREAMING_PACK_TEXTURES, members);
}

} // namespace

void AppendDemoMagazineFiles(std::vector<DemoFile> &files)
{
    // The covers' scene; the showcase photo shoot's scene is loaded by the shoot alone.
    files.push_back({"FRONTEND\\MAGAZINES_FRONTEND.BIN", Bundle(WriteMagazineSceneChunk(MagazineScene()))});
    files.push_back({"FRONTEND\\MAGAZINES_SHOWCASE.BIN", Bundle(WriteShowcaseSceneChunk(ShowcaseScene()))});
    files.push_back({"FRONTEND\\MAGAZINES_STREAMING_HIGH.BIN", MagazineTexturePack(32)});
    files.push_back({"FRONTEND\\MAGAZINES_STREAMING_LOW.BIN", MagazineTexturePack(16)});
}

// Appends the same labels in either language, so a label added for one has a text in the other.
// Nothing here looks for a label already in the table; a second call on the same language would
// add each one again.
void AddDemoMessageStrings(LanguageDesc &language, bool german)
{
    // Labels are hashed with FEHashUpper, not with the hash used for the scene keys above; the two
    // must not be mixed.
    auto add = [&language](const char *label, const char *text) {
        language.Strings.push_back({FEHashUpper(label), text});
    };
    struct Text
    {
        const char *Label;
        const char *English;
        const char *German;
    };
    // Umlauts are written as single bytes, \xc4 and \xdc. A hex escape swallows every hex digit
    // after it, so a text that goes on with a digit or a letter from A to F must be split into two
    // literals, as in "N\xc4" "CHSTE". The %s in some texts is stored as it stands, to be filled
    // in later, and has to be kept in both languages.
    static const Text kTexts[] = {
        {"SMS_WELCOME_SUBJECT", "WELCOME TO THE STREETS", "WILLKOMMEN AUF DER STRASSE"},
        {"SMS_WELCOME_BODY", "YOUR CREW IS WAITING. CHECK THE MAP FOR YOUR FIRST RACE.",
         "DEINE CREW WARTET. SIEH AUF DER KARTE NACH DEINEM ERSTEN RENNEN."},
        {"SMS_CIRCUIT_WON_SUBJECT", "NICE DRIVING", "STARK GEFAHREN"},
        {"SMS_CIRCUIT_WON_BODY", "WORD GETS AROUND. THE SHOPS WILL WANT TO SEE YOU.",
         "DAS SPRICHT SICH HERUM. DIE WERKST\xc4TTEN WOLLEN DICH SEHEN."},
        {"SMS_PAINT_SHOP_SUBJECT", "FRESH PAINT", "FRISCHE FARBE"},
        {"SMS_PAINT_SHOP_BODY", "THE PAINT SHOP HAS NEW COLOURS IN.", "DIE LACKIEREREI HAT NEUE FARBEN."},
        {"SMS_TASK_1_SUBJECT", "A JOB FOR YOU", "EIN AUFTRAG F\xdcR DICH"},
        {"SMS_TASK_1_BODY", "GET TO THE MARKED SPOT BEFORE THE CLOCK RUNS OUT.",
         "FAHR ZUM MARKIERTEN ORT, BEVOR DIE ZEIT ABL\xc4UFT."},
        {"SMS_TIP_ZONE_SUBJECT", "FOUND SOME CASH", "GELD GEFUNDEN"},
        {"SMS_TIP_ZONE_BODY", "A FRIEND LEFT YOU $250 HERE. SPEND IT ON YOUR RIDE.",
         "EIN FREUND HAT DIR HIER 250 $ HINTERLASSEN. STECK ES IN DEINEN WAGEN."},
        {"SMS_INSTRUCTION_SUBJECT", "HOW IT WORKS", "SO GEHT ES"},
        {"SMS_INSTRUCTION_BODY", "DRIVE INTO A MARKER TO START A RACE. WIN TO GET NOTICED.",
         "FAHR IN EINE MARKIERUNG, UM EIN RENNEN ZU STARTEN. GEWINNE, UM AUFZUFALLEN."},
        {"SMS_CAR_UNLOCK_1_SUBJECT", "NEW RIDE AVAILABLE", "NEUER WAGEN VERF\xdcGBAR"},
        {"SMS_CAR_UNLOCK_1_BODY", "A NEW CAR IS WAITING AT THE DEALER.", "BEIM H\xc4NDLER WARTET EIN NEUER WAGEN."},
        {"ENGAGE_TIPS_AUTO_BODY", "RACES START AS SOON AS YOU DRIVE IN.", "RENNEN STARTEN, SOBALD DU HINEINF\xc4HRST."},
        {"SMS_MAG_GENERIC_SUBJ_1", "YOU MADE THE COVER", "DU BIST AUF DEM COVER"},
        {"SMS_MAG_GENERIC_BODY_1", "%s WANTS YOUR CAR ON ITS NEXT COVER.", "%s WILL DEINEN WAGEN AUFS N\xc4" "CHSTE COVER."},
        {"SMS_MAG_GENERIC_SUBJ_2", "PHOTO SHOOT", "FOTOTERMIN"},
        {"SMS_MAG_GENERIC_BODY_2", "%s IS LOOKING FOR A CAR LIKE YOURS.", "%s SUCHT EINEN WAGEN WIE DEINEN."},
    };
    for (const Text &t : kTexts)
        add(t.Label, german ? t.German : t.English);
    // The numbered performance and visual task texts.
    char label[48], text[96];
    for (int n = 1; n <= 3; n++)
    {
        // With n = 1 this gives the label "SMS_PERF_GENERIC_1_SUBJECT" and the text "MORE POWER
        // 1". Both buffers are written again for the body and on the next pass, so each entry is
        // pushed before its buffer is reused.
        snprintf(label, sizeof(label), "SMS_PERF_GENERIC_%d_SUBJECT", n);
        snprintf(text, sizeof(text), german ? "MEHR LEISTUNG %d" : "MORE POWER %d", n);
        language.Strings.push_back({FEHashUpper(label), text});
        snprintf(label, sizeof(label), "SMS_PERF_GENERIC_%d_BODY", n);
        language.Strings.push_back({FEHashUpper(label), german ? "DEIN WAGEN BRAUCHT MEHR LEISTUNG."
                                                               : "YOUR CAR NEEDS MORE UNDER THE HOOD."});
    }
    for (int n = 1; n <= 5; n++)
    {
        snprintf(label, sizeof(label), "SMS_VISUAL_GENERIC_%d_SUBJECT", n);
        snprintf(text, sizeof(text), german ? "NEUER LOOK %d" : "NEW LOOK %d", n);
        language.Strings.push_back({FEHashUpper(label), text});
        snprintf(label, sizeof(label), "SMS_VISUAL_GENERIC_%d_BODY", n);
        // Unlike the numbered subject, the body bypasses snprintf, so its %s reaches the table
        // unfilled.
        language.Strings.push_back({FEHashUpper(label), german ? "ZEIT F\xdcR NEUE %s." : "TIME FOR NEW %s."});
    }
    add("SMS_SENDER_CREW", german ? "DEINE CREW" : "YOUR CREW");
}
