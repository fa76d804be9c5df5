// Settings of the water-quality data sets Q and their process records, with their defaults.
#pragma once

// Gives every setting above its default.
void SetDefaultsQ();
