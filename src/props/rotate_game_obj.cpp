/*
 * Scales the spin by frame time: 90 degrees per second over 0.02 s adds 1.8 degrees.
 */
#include "props/rotate_game_obj.h"

#include "platform/core/component_registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

CD_REGISTER_COMPONENT(RotateGameObj);

RotateGameObj::~RotateGameObj() = default;

void RotateGameObj::Update() { transform()->Rotate(m_EulerAngleVelocity * cd::Time::deltaTime()); }
