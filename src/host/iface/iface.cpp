// The engine interfaces for the game core.
