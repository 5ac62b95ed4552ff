
#ifndef __edge_1024000__H__
#define __edge_1024000__H__

    //number of chunks
    #define edge_1024000NumOfChunks 1

    //entire buffer size, used if there is only one chunk (old version, for compatibility only)

    #define edge_1024000BufferSize 1024000
  // size of last chunk buffer
    #define edge_1024000_last_chunk_BufferSize 1024000
  // deprecated, needed for ravelo installer only
    extern unsigned char edge_1024000Buffer [];
  // buffer ptr array needed by writeChunkedFileFromBuffer()
    extern unsigned char *edge_1024000_chunkPtrBuffer[];

    //size and buffers of chunks

    //unzipChunkedFile(   tz, 
    //                     edge_1024000_chunkPtrBuffer, 
    //                     edge_1024000NumOfChunks, 
    //                     edge_1024000_chunkNo_0_BufferSize, 
    //                     edge_1024000_last_chunk_BufferSize, 
    //programsPath + "edge_1024000.zip");


    #define edge_1024000_chunkNo_0_BufferSize 1024000
    extern unsigned char edge_1024000_chunkNo_0_Buffer [];

#endif
