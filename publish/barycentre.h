// The barycentre graph of a solution: each gene drawn at the barycentre of
// the experiments' points on a circle, weighted by its values.
#pragma once

class chipindi;

// Opens "Barycenter graph", 800 x 800, on the solution and deletes it after it closes.
void openbarycentregraph(chipindi* solution);
