// The spawn step that ends every turn, the game end and the quick start.
#pragma once

void SpawnBalls();
void AddBallsTimer();
void QuickStart();
