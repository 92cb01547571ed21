#pragma once
// The XML reader as a whole: the node tree, the parser and the schema map.
#include "assets/xml_node.hpp"
#include "assets/xml_parser.hpp"
#include "assets/xml_schema.hpp"
