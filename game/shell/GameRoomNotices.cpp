/*
 * Keeps one notice table for the whole process, made on first use with no callback installed.
 */
#include "game/shell/GameRoomNotices.h"

GameRoomNotices& GetGameRoomNotices()
{
    static GameRoomNotices notices;
    return notices;
}
