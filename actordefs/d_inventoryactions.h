// The bodies the inventory actions share: giving an item to a receiver and
// taking one from it, each reporting to a running state chain.
#pragma once

class AActor;

// Gives the running action's {class, amount} to the receiver (the actor or
// its target). A chain learns whether the receiver took it; no receiver is
// a success, since nothing asked for was refused.
void DEF_GiveInventoryTo(AActor *actor, AActor *receiver);
// Takes the running action's {class, amount} from the receiver: 0, or an
// amount not below the item's, takes all of it. A chain learns whether the
// receiver held any.
void DEF_TakeInventoryFrom(AActor *actor, AActor *receiver);
