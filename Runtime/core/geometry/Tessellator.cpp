#include "Runtime/core/geometry/Tessellator.h"

#include <GL/glu.h>

#include <cmath>
#include <new>

namespace
{
// GLU keeps the address of every vertex until the polygon ends, and hands back the addresses of the
// vertices it makes where contours cross: both live in blocks that never move.
struct TessVertex
{
    GLdouble coords[3];
};

struct TessVertexBlock
{
    enum
    {
        kVertices = 256
    };
    TessVertex vertices[kVertices];
    int used = 0;
    TessVertexBlock* next = nullptr;
};

struct TessContext
{
    MemLabelIdentifier label;
    TessVertexBlock* blocks = nullptr;
    dynamic_array<Vector2f>* output = nullptr;
    size_t outputStart = 0;
    bool failed = false;

    TessVertex* NewVertex(GLdouble x, GLdouble y)
    {
        if (blocks == nullptr || blocks->used == TessVertexBlock::kVertices)
        {
            void* memory =
                MallocWithLabel(sizeof(TessVertexBlock), label, alignof(TessVertexBlock), __FILE__, __LINE__);
            if (memory == nullptr)
                return nullptr;
            TessVertexBlock* block = new (memory) TessVertexBlock();
            block->next = blocks;
            blocks = block;
        }
        TessVertex* vertex = &blocks->vertices[blocks->used++];
        vertex->coords[0] = x;
        vertex->coords[1] = y;
        vertex->coords[2] = 0.0;
        return vertex;
    }

    ~TessContext()
    {
        while (blocks != nullptr)
        {
            TessVertexBlock* next = blocks->next;
            FreeWithLabel(blocks, label);
            blocks = next;
        }
    }
};

void GLAPIENTRY TessBegin(GLenum type, void* data)
{
    // The edge-flag callback makes GLU emit separate triangles only; anything else is a failure.
    if (type != GL_TRIANGLES)
        static_cast<TessContext*>(data)->failed = true;
}

void GLAPIENTRY TessVertexOut(void* vertexData, void* data)
{
    TessContext* context = static_cast<TessContext*>(data);
    const TessVertex* vertex = static_cast<const TessVertex*>(vertexData);
    if (vertex == nullptr)
    {
        context->failed = true;
        return;
    }
    const size_t before = context->output->size();
    context->output->push_back(Vector2f(float(vertex->coords[0]), float(vertex->coords[1])));
    context->failed = context->failed || context->output->size() == before;
}

void GLAPIENTRY TessEnd(void*) {}

void GLAPIENTRY TessEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    TessContext* context = static_cast<TessContext*>(data);
    TessVertex* vertex = context->NewVertex(coords[0], coords[1]);
    if (vertex == nullptr)
        context->failed = true;
    *out = vertex;
}

void GLAPIENTRY TessError(GLenum, void* data)
{
    static_cast<TessContext*>(data)->failed = true;
}

template <class Function>
_GLUfuncptr TessCallback(Function function)
{
    return reinterpret_cast<_GLUfuncptr>(function);
}
} // namespace

Tessellator::Tessellator(MemLabelIdentifier label) noexcept : m_Points(label), m_ContourEnds(label) {}

void Tessellator::AddContour(const Vector2f* points, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        m_HasInvalidPoint = m_HasInvalidPoint || !std::isfinite(points[i].x) || !std::isfinite(points[i].y);
        m_Points.push_back(points[i]);
    }
    m_ContourEnds.push_back(m_Points.size());
}

void Tessellator::Clear() noexcept
{
    m_Points.clear();
    m_ContourEnds.clear();
    m_HasInvalidPoint = false;
}

bool Tessellator::Tessellate(dynamic_array<Vector2f>& triangles) noexcept
{
    if (m_HasInvalidPoint)
        return false;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;

    TessContext context;
    context.label = m_Points.get_memory_label();
    context.output = &triangles;
    context.outputStart = triangles.size();

    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, TessCallback(&TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, TessCallback(&TessVertexOut));
    gluTessCallback(tess, GLU_TESS_END_DATA, TessCallback(&TessEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, TessCallback(&TessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, TessCallback(&TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, TessCallback(&TessError));

    gluTessBeginPolygon(tess, &context);
    size_t start = 0;
    for (size_t end : m_ContourEnds)
    {
        gluTessBeginContour(tess);
        for (size_t i = start; i < end && !context.failed; ++i)
        {
            TessVertex* vertex = context.NewVertex(m_Points[i].x, m_Points[i].y);
            if (vertex == nullptr)
            {
                context.failed = true;
                break;
            }
            gluTessVertex(tess, vertex->coords, vertex);
        }
        gluTessEndContour(tess);
        start = end;
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (context.failed || (triangles.size() - context.outputStart) % 3 != 0)
    {
        triangles.resize_uninitialized(context.outputStart);
        return false;
    }
    return true;
}
