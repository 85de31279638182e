#pragma once
// The career's side of the in-game movie screen's end actions: a movie that ends an engage
// scene begins the career event the player engaged.
void InstallCareerMovieLinks();
