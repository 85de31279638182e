/*
 * Ties the world's sounds into the program at start-up. It sets a creator for each sound class
 * under its registry name, registers the native module code, and fills gCollisionLinks with
 * callbacks that pass physics contacts to the collision sound manager.
 */
#include "audio/world/WorldSounds.h"

#include "audio/AudioMemory.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/world/CollisionSounds.h"
#include "audio/world/DriveBys.h"
#include "audio/world/Reverb.h"
#include "audio/world/WorldModuleCode.h"
#include "audio/world/WorldSources.h"
#include "physics/collision/CollisionLinks.h"

template <class T> static SndBase *Make()
{
    return AudioNew<T>();
}

void InstallAudioCollisionLinks()
{
    CollisionLinks &l = gCollisionLinks;
    // The manager and the audio setting are looked up on each call, not captured, so contacts are
    // dropped while either is missing and a manager created later is picked up without installing
    // again.
    l.AddCollisionSound = [](Collision *c) {
        if (SndCollisionManager *m = GetSndCollisionManager(); m != nullptr && AudioEnabledSetting != 0) m->AddContact(c);
    };
    l.RemoveCollisionSound = [](Collision *c) {
        if (SndCollisionManager *m = GetSndCollisionManager(); m != nullptr && AudioEnabledSetting != 0) m->RemoveContact(c);
    };
    // The physics reports each impulse: the contact persists and, when it slides, scrapes.
    l.UpdateCollisionSounds = [](Collision *c) {
        SndCollisionManager *m = GetSndCollisionManager();
        if (m == nullptr || AudioEnabledSetting == 0) return;
        m->UpdateContact(c);
        m->PollContact(c);
    };
}

void RegisterWorldSounds()
{
    static bool done;
    if (done) return;
    done = true;
    // The classes find their records by the same strings, as SFXCTL_Tunnel::GetClassRecord does,
    // so a name must change in both places.
    SndSetClassCreator("SFXObj_Collision", Make<SFXObj_Collision>);
    SndSetClassCreator("SFXCTL_Tunnel", Make<SFXCTL_Tunnel>);
    SndSetClassCreator("SFXObj_Reverb", Make<SFXObj_Reverb>);
    SndSetClassCreator("SFXObj_Woosh", Make<SFXObj_Woosh>);
    SndSetClassCreator("CARSFX_DriveBy", Make<CARSFX_DriveBy>);
    SndSetClassCreator("SFXObj_Plane", Make<SFXObj_Plane>);
    SndSetClassCreator("SFXObj_Train", Make<SFXObj_Train>);
    SndSetClassCreator("SFXObj_Fountain", Make<SFXObj_Fountain>);
    SndSetClassCreator("CARSFX_Rain", Make<CARSFX_Rain>);
    SndSetClassCreator("CARSFX_WindWeather", Make<CARSFX_WindWeather>);
    RegisterWorldModuleCode();
    InstallAudioCollisionLinks();
}
