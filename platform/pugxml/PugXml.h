// The XML document tree kit: documents, nodes, attributes and tree walkers.
#pragma once

#include "platform/pugxml/XmlNode.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/pugxml/XmlTreeWalker.h"
