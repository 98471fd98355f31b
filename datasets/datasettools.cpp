#include "datasets/datasettools.h"

DatasetTools& datasettools()
{
    static DatasetTools tools;
    return tools;
}
