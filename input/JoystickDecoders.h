#pragma once
// The decoders that turn the input state into joystick events. Each is called
// as (node, current state, previous state, mapping row, port) and returns the
// event word: type + value x 256 in the low 16 bits, or 0 for no event.

#include "input/JoystickEventMapping.h"

uint32_t DecodeJoystickTypeChange(JoystickEventNode *node, const InputState *current,
                                  const InputState *previous, const JoystickEventMapping *row,
                                  JoystickPort *port);
uint32_t DecodeJoystickPress(JoystickEventNode *node, const InputState *current,
                             const InputState *previous, const JoystickEventMapping *row,
                             JoystickPort *port);
uint32_t DecodeJoystickButton(JoystickEventNode *node, const InputState *current,
                              const InputState *previous, const JoystickEventMapping *row,
                              JoystickPort *port);
uint32_t DecodeJoystickButtonPair(JoystickEventNode *node, const InputState *current,
                                  const InputState *previous, const JoystickEventMapping *row,
                                  JoystickPort *port);
uint32_t DecodeJoystickAnalogAsPad(JoystickEventNode *node, const InputState *current,
                                   const InputState *previous, const JoystickEventMapping *row,
                                   JoystickPort *port);
uint32_t DecodeJoystickAnalog(JoystickEventNode *node, const InputState *current,
                              const InputState *previous, const JoystickEventMapping *row,
                              JoystickPort *port);

// The shared two-bit test of the button decoders (see the chord rule in the
// .cpp).
uint32_t TestJoystickButtons(const JoystickEventMapping *row, const InputState *current,
                             const InputState *previous);
