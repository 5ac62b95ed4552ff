
#ifndef __edge_2048000__H__
#define __edge_2048000__H__

    //number of chunks
    #define edge_2048000NumOfChunks 2

    //entire buffer size, used if there is only one chunk (old version, for compatibility only)

    #define edge_2048000BufferSize 2048000
  // size of last chunk buffer
    #define edge_2048000_last_chunk_BufferSize 1024000
  // deprecated, needed for ravelo installer only
    extern unsigned char edge_2048000Buffer [];
  // buffer ptr array needed by writeChunkedFileFromBuffer()
    extern unsigned char *edge_2048000_chunkPtrBuffer[];

    //size and buffers of chunks

    //unzipChunkedFile(   tz, 
    //                     edge_2048000_chunkPtrBuffer, 
    //                     edge_2048000NumOfChunks, 
    //                     edge_2048000_chunkNo_0_BufferSize, 
    //                     edge_2048000_last_chunk_BufferSize, 
    //programsPath + "edge_2048000.zip");


    #define edge_2048000_chunkNo_0_BufferSize 1024000
    extern unsigned char edge_2048000_chunkNo_0_Buffer [];

    #define edge_2048000_chunkNo_1_BufferSize 1024000
    extern unsigned char edge_2048000_chunkNo_1_Buffer [];

#endif
