#pragma once
// The merged input state that the devices produce once a frame and the
// joystick decoders read: 64 action bits (active low: a clear bit means the
// action is held), then the throttle, brake, steering and vertical bytes.
// Read as three 32-bit words, bit n is bit (n mod 32) of word n / 32.

#include <cstdint>
#include <cstring>

struct InputState
{
    uint32_t Bits[2];
    uint8_t Throttle;
    uint8_t Brake;
    uint8_t Steering;
    uint8_t Vertical;

    // Nothing held: bits all ones, pedals 0, steering and vertical centred.
    void Reset()
    {
        Bits[0] = Bits[1] = 0xFFFFFFFFu;
        Throttle = 0;
        Brake = 0;
        Steering = 128;
        Vertical = 128;
    }

    uint32_t Word(int n) const
    {
        if (n < 2)
            return Bits[n];
        return (uint32_t)Throttle | (uint32_t)Brake << 8 | (uint32_t)Steering << 16 |
               (uint32_t)Vertical << 24;
    }

    // Bit n of the 96 (n below 96).
    uint32_t Bit(int n) const { return (Word(n / 32) >> (n % 32)) & 1; }

    // The 8-bit field starting at bit n.
    uint32_t Field8(int n) const { return (Word(n / 32) >> (n % 32)) & 0xFF; }

    // Marks action code a (1..63) held or released.
    void SetHeld(int a, bool held)
    {
        if (a <= 0 || a >= 64)
            return;
        if (held)
            Bits[a / 32] &= ~(1u << (a % 32));
        else
            Bits[a / 32] |= 1u << (a % 32);
    }
    bool IsHeld(int a) const { return a > 0 && a < 64 && Bit(a) == 0; }
};
static_assert(sizeof(InputState) == 12, "input state is three words");
