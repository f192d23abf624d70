// The ids of class metadata values (FClassMetaList) that properties and
// numbered defaults write and the actor, item, player and status-bar code
// reads. Integer values unless noted.
#pragma once

#include <cstdint>

enum EClassMetaId : uint32_t
{
	// Actor texts and values.
	ACMETA_Obituary = 0x12001,            // string
	ACMETA_HitObituary = 0x12002,         // string
	ACMETA_DeathHeight = 0x12003,         // fixed, -1 when not positive
	ACMETA_BurnHeight = 0x12004,          // fixed, -1 when not positive
	ACMETA_Tag = 0x12005,                 // string
	ACMETA_BloodColor = 0x12006,          // 0x00RRGGBB
	ACMETA_GibHealth = 0x12007,
	ACMETA_WoundHealth = 0x12008,
	ACMETA_PoisonDamage = 0x12009,
	ACMETA_FastSpeed = 0x1200A,           // fixed
	ACMETA_RadiusDamageFactor = 0x1200B,  // fixed
	ACMETA_CameraHeight = 0x1200C,        // fixed
	ACMETA_HowlSound = 0x1200D,           // sound id
	ACMETA_BloodType = 0x1200E,           // name index
	ACMETA_BloodSplatterType = 0x1200F,   // name index
	ACMETA_AxeBloodType = 0x12010,        // name index

	// Item texts and numbers.
	AIMETA_PickupMessage = 0x71001,       // string
	AIMETA_GiveQuest = 0x71002,
	AIMETA_DropAmount = 0x71003,
	AIMETA_LowHealth = 0x71004,
	AIMETA_LowHealthMessage = 0x71005,    // string
	AIMETA_PuzzFailMessage = 0x71006,     // string

	// Drop items, explosion, melee and missile values.
	ACMETA_DropItems = 0x83001,           // 1-based drop-item list, 0 none
	ACMETA_ExplosionDamage = 0x83002,
	ACMETA_ExplosionRadius = 0x83003,
	ACMETA_DontHurtShooter = 0x83004,     // 1
	ACMETA_MeleeSound = 0x83005,          // sound id
	ACMETA_MeleeDamage = 0x83006,
	ACMETA_MissileName = 0x83007,         // name index
	ACMETA_MissileHeight = 0x83008,       // fixed

	// Player-class values.
	APMETA_DisplayName = 0x95001,         // string
	APMETA_SoundClass = 0x95002,          // string
	APMETA_ColorRange = 0x95003,          // high byte the larger, low byte the smaller index
	APMETA_InvulMode = 0x95004,           // name index
	APMETA_HealingRadius = 0x95005,       // name index
	APMETA_Armor0 = 0x95006,              // five fixed values, 0x95006..0x9500A
	APMETA_Armor1 = 0x95007,
	APMETA_Armor2 = 0x95008,
	APMETA_Armor3 = 0x95009,
	APMETA_Armor4 = 0x9500A,
};
